// The URI check between a glTF file and Qt 3D's reader, which opens any path a
// file names.
#include "gltf_uri_check.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// Runs glTF documents with different URIs through gltfUriProblem and compares the verdict with the
// table. Each case is parsed from JSON text into an object, and a non-empty answer means the
// document is refused. The refused cases share one expected phrase, so the table needs a flag and
// no text of its own.
struct UriCase {
    const char* name;
    const char* json;
    bool refused;
};

class GltfUriCheck : public testing::TestWithParam<UriCase> {};

TEST_P(GltfUriCheck, RefusesPathsOutsideTheModelsFolder) {
    const UriCase& c = GetParam();
    // Keep the JSON of new cases valid: text that does not parse becomes an empty object without
    // URIs, and a case expected to pass would then test nothing.
    const QString problem = gltfUriProblem(QJsonDocument::fromJson(c.json).object());
    EXPECT_EQ(!problem.isEmpty(), c.refused) << problem.toStdString();
    if (c.refused) {
        EXPECT_TRUE(problem.contains(QLatin1String("outside the model's folder"))) << problem.toStdString();
    }
}

// What counts is where a path ends up, not whether it contains "..": "a/../b.png" goes one folder
// down and back up, while "a/../../x.png" ends one above the start. The percent-encoded case reads
// "../../etc/passwd" once decoded.
INSTANTIATE_TEST_SUITE_P(
    Cases, GltfUriCheck,
    testing::Values(
        UriCase{"Beside", R"({"buffers":[{"uri":"model.bin"}],"images":[{"uri":"tex/a b.png"}]})", false},
        UriCase{"DataUri", R"({"buffers":[{"uri":"data:application/octet-stream;base64,AAAA"}]})", false},
        UriCase{"DownAndBackInside", R"({"images":[{"uri":"a/../b.png"}]})", false},
        UriCase{"NoUri", R"({"buffers":[{"byteLength":4}]})", false},
        UriCase{"ParentPath", R"({"buffers":[{"uri":"../../etc/passwd"}]})", true},
        UriCase{"ClimbsOutBelow", R"({"images":[{"uri":"a/../../x.png"}]})", true},
        UriCase{"Absolute", R"({"buffers":[{"uri":"/etc/passwd"}]})", true},
        UriCase{"FileUrl", R"({"images":[{"uri":"file:///etc/passwd"}]})", true},
        UriCase{"RemoteUrl", R"({"buffers":[{"uri":"http://example.com/a.bin"}]})", true},
        UriCase{"PercentEncoded", R"({"buffers":[{"uri":"%2e%2e/%2e%2e/etc/passwd"}]})", true},
        UriCase{"BackslashRoot", R"({"buffers":[{"uri":"\\\\server\\share"}]})", true},
        // glTF 1.0 keys them by id, shaders included.
        UriCase{"Version1Shader", R"({"shaders":{"vs":{"uri":"/tmp/x.glsl"}}})", true},
        UriCase{"Version1Beside", R"({"buffers":{"b":{"uri":"m.bin"}},"shaders":{"s":{"uri":"s.glsl"}}})",
                false}),
    [](const testing::TestParamInfo<UriCase>& info) { return std::string(info.param.name); });

} // namespace
