// DISABLE_STEREO and DUOSCOPE_STEREO_OUTPUT as the viewer reads them.
#include "common/stereo_output.h"
#include "stereo_surface_format.h"
#include "support/message_capture.h"

#include <QString>
#include <QtGlobal>
#include <gtest/gtest.h>

namespace {

// An unset variable (nullptr) and one set to the empty string are separate cases, though both
// request stereo. `name` becomes part of the test's name, so it must be unique and hold only
// letters and digits.
struct FormatCase {
    const char* name;
    const char* disableStereo; // nullptr: unset
    bool defaultStereo;
    bool expectedStereo;
};

// The default surface format and the environment belong to the whole process. Each case therefore
// saves the format first, then puts it back and unsets the variable, so that no case sees what
// another left behind.
class StereoSurfaceFormat : public testing::TestWithParam<FormatCase> {
protected:
    void SetUp() override { saved = QSurfaceFormat::defaultFormat(); }
    void TearDown() override {
        QSurfaceFormat::setDefaultFormat(saved);
        qunsetenv("DISABLE_STEREO");
    }
    QSurfaceFormat saved;
};

} // namespace

TEST_P(StereoSurfaceFormat, StereoIsRequestedOnlyWhenTheVariableIsEmptyOrUnset) {
    const FormatCase& c = GetParam();
    QSurfaceFormat base;
    base.setStereo(c.defaultStereo);
    // Starts from 4 samples so that the 1 expected below can only come from
    // applyStereoSurfaceFormat().
    base.setSamples(4);
    QSurfaceFormat::setDefaultFormat(base);
    if (c.disableStereo)
        qputenv("DISABLE_STEREO", c.disableStereo);
    else
        qunsetenv("DISABLE_STEREO");

    // The result is checked twice, as the returned format and as the installed default, because
    // windows created later take the latter.
    const QSurfaceFormat installed = applyStereoSurfaceFormat();
    EXPECT_EQ(installed.stereo(), c.expectedStereo);
    EXPECT_EQ(installed.samples(), 1);
    EXPECT_EQ(QSurfaceFormat::defaultFormat().stereo(), c.expectedStereo);
    EXPECT_EQ(QSurfaceFormat::defaultFormat().samples(), 1);
}

// Being non-empty is what counts, not the value: "0" turns the request off just as "1" does.
INSTANTIATE_TEST_SUITE_P(Values, StereoSurfaceFormat,
                         testing::Values(FormatCase{"Unset", nullptr, false, true},
                                         FormatCase{"Empty", "", false, true},
                                         FormatCase{"One", "1", false, false},
                                         FormatCase{"Zero", "0", false, false},
                                         // A set variable leaves the flag as the default had it.
                                         FormatCase{"SetKeepsDefault", "yes", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StereoOutputChoice, KnownValuesSelectTheirOutput) {
    EXPECT_EQ(parseComposedStereoOutput(""), StereoOutput::SideBySide);
    EXPECT_EQ(parseComposedStereoOutput("side-by-side"), StereoOutput::SideBySide);
    EXPECT_EQ(parseComposedStereoOutput("anaglyph"), StereoOutput::Anaglyph);
    EXPECT_EQ(parseComposedStereoOutput("left-eye"), StereoOutput::LeftEye);
    EXPECT_EQ(parseComposedStereoOutput("right-eye"), StereoOutput::RightEye);
    EXPECT_EQ(parseComposedStereoOutput("top-bottom"), StereoOutput::TopBottom);
    EXPECT_EQ(parseComposedStereoOutput("row-interleaved"), StereoOutput::RowInterleaved);
    EXPECT_EQ(parseComposedStereoOutput("anaglyph-dubois"), StereoOutput::AnaglyphDubois);

    // The calls above pass the text directly; these go through the environment. Unsetting the
    // variable tests the fallback and also keeps the value from reaching later tests.
    qputenv("DUOSCOPE_STEREO_OUTPUT", "anaglyph");
    EXPECT_EQ(composedStereoOutputFromEnvironment(), StereoOutput::Anaglyph);
    qunsetenv("DUOSCOPE_STEREO_OUTPUT");
    EXPECT_EQ(composedStereoOutputFromEnvironment(), StereoOutput::SideBySide);
}

TEST(StereoOutputChoice, UnknownValueWarnsWithTheAcceptedOnesAndKeepsSideBySide) {
    // Has to exist before the parse, or the warning would be missed.
    testing_support::MessageCapture capture;
    // Differs from an accepted value only by its capital and a trailing space, so it shows that
    // matching neither folds case nor trims.
    const StereoOutput output = parseComposedStereoOutput("Anaglyph ");
    // Fatal on purpose: back() on an empty list is undefined, so the test must stop here.
    ASSERT_FALSE(capture.warnings().isEmpty());
    const QString lastWarning = capture.warnings().back();

    EXPECT_EQ(output, StereoOutput::SideBySide);
    for (const char* accepted : {"side-by-side", "top-bottom", "row-interleaved", "anaglyph",
                                 "anaglyph-dubois", "left-eye", "right-eye"})
        EXPECT_TRUE(lastWarning.contains(QLatin1String(accepted))) << lastWarning.toStdString();
    // The rejected text must be quoted as given, trailing space included. The capital keeps this
    // from matching the list of accepted values.
    EXPECT_TRUE(lastWarning.contains(QLatin1String("Anaglyph "))) << lastWarning.toStdString();
}

TEST(StereoOutputChoice, QuadBufferIsNotAComposedOutput) {
    // It needs stereo buffers, and is chosen by itself where the view has them.
    testing_support::MessageCapture capture;
    // Treated like an unknown value: a warning and the side-by-side fallback.
    EXPECT_EQ(parseComposedStereoOutput("quad-buffer"), StereoOutput::SideBySide);
    EXPECT_FALSE(capture.warnings().isEmpty());
}
