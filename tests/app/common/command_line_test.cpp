/*
 * Checks how the command line parser treats sample counts and snapshot sizes, for a program
 * described by its capabilities. Options go through parse(), which returns a CommandLine whose
 * action, exit code, message and sample count the tests compare. Two tables hold accepted and
 * refused options, and single tests cover the help text and a program with one sample count.
 * Parsing is examined purely through the returned value, so no viewer is started and no picture is
 * written.
 */
#include "common/command_line.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

using all::CommandLine;

// A program that renders its scene with 1, 2, 4 or 8 samples, 4 by default.
all::ViewerCapabilities multisampledViewer() {
    // Designated initialisers must keep the order in which the struct declares its members.
    return {.modelSuffixes = {QStringLiteral("obj")},
            .photoSuffixes = {QStringLiteral("png")},
            .stereoOutputs = {QStringLiteral("side-by-side")},
            .sceneSampleCounts = {1, 2, 4, 8},
            .defaultSceneSamples = 4};
}

// The first entry stands for the program name, as in argv; the expected messages start with
// "viewer: " because of it.
CommandLine parse(const QStringList& options, const all::ViewerCapabilities& capabilities) {
    return all::parseCommandLine(QStringList{QStringLiteral("viewer")} + options, capabilities);
}

struct SamplesCase {
    const char* name;
    QStringList options;
    // 0: the program's default; -1: a usage error.
    int samples;
};

class SceneSamplesTest : public ::testing::TestWithParam<SamplesCase> {};

// A refused count must end in a usage error that quotes the option and lists the accepted counts;
// an accepted one must reach sceneSamples unchanged.
TEST_P(SceneSamplesTest, TakesOnlyTheCountsTheProgramRendersWith) {
    const SamplesCase& c = GetParam();
    const CommandLine line = parse(c.options, multisampledViewer());
    if (c.samples < 0) {
        EXPECT_EQ(line.action, CommandLine::Action::Exit);
        EXPECT_EQ(line.exitCode, CommandLine::kUsageError);
        EXPECT_TRUE(line.message.startsWith(QStringLiteral("viewer: --samples \"")))
            << line.message.toStdString();
        EXPECT_TRUE(line.message.endsWith(QStringLiteral("it takes 1, 2, 4, 8")))
            << line.message.toStdString();
        // The refusal has to stay on one line, without even a trailing line break.
        EXPECT_FALSE(line.message.contains(QLatin1Char('\n')));
        return;
    }
    EXPECT_EQ(line.action, CommandLine::Action::Run) << line.message.toStdString();
    // Without --samples this is 0, not the program's default of 4: the parser leaves the choice of
    // default to whoever reads the result.
    EXPECT_EQ(line.sceneSamples, c.samples);
}

// The refused rows cover a gap in the list (3), both ends (0 and 16), a sign, a leading space and
// a word. The names become part of the test names, where GoogleTest allows no spaces or dashes,
// hence the underscores.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, SceneSamplesTest,
    ::testing::Values(
        SamplesCase{"absent", {QStringLiteral("--frames"), QStringLiteral("3")}, 0},
        SamplesCase{"one", {QStringLiteral("--samples"), QStringLiteral("1")}, 1},
        SamplesCase{"eight_with_stats", {QStringLiteral("--samples=8"), QStringLiteral("--stats")}, 8},
        SamplesCase{"not_a_power_of_two", {QStringLiteral("--samples"), QStringLiteral("3")}, -1},
        SamplesCase{"zero", {QStringLiteral("--samples"), QStringLiteral("0")}, -1},
        SamplesCase{"sixteen", {QStringLiteral("--samples"), QStringLiteral("16")}, -1},
        SamplesCase{"negative", {QStringLiteral("--samples=-4")}, -1},
        SamplesCase{"padded", {QStringLiteral("--samples"), QStringLiteral(" 4")}, -1},
        SamplesCase{"word", {QStringLiteral("--samples"), QStringLiteral("four")}, -1}),
    [](const ::testing::TestParamInfo<SamplesCase>& info) { return std::string(info.param.name); });

// A single-sampled program takes --samples 1, so that one measuring command
// line serves both programs, and nothing else.
TEST(SceneSamples, SingleSampledProgramTakesOne) {
    // Leaves the sample counts and their default at the struct's own initial values.
    const all::ViewerCapabilities single{.modelSuffixes = {QStringLiteral("obj")}};
    EXPECT_EQ(parse({QStringLiteral("--samples"), QStringLiteral("1")}, single).sceneSamples, 1);
    const CommandLine four = parse({QStringLiteral("--samples"), QStringLiteral("4")}, single);
    EXPECT_EQ(four.exitCode, CommandLine::kUsageError);
    // Matching the end of the message proves that 1 is the whole list: "it takes 1, 2" would fail.
    EXPECT_TRUE(four.message.endsWith(QStringLiteral("it takes 1"))) << four.message.toStdString();
}

TEST(SceneSamples, HelpNamesTheCountsAndTheDefault) {
    const CommandLine help = parse({QStringLiteral("--help")}, multisampledViewer());
    // Searched in the unsimplified text, so the option and its placeholder must not be split by a
    // line wrap.
    EXPECT_TRUE(help.message.contains(QStringLiteral("--samples <N>")));
    // The help wraps its lines: compared with the wrapping taken out.
    EXPECT_TRUE(help.message.simplified().contains(QStringLiteral("1, 2, 4, 8 (default 4)")))
        << help.message.toStdString();
}

struct SnapshotSizeCase {
    const char* name;
    QStringList options;
    // True expects a snapshot to go ahead, false a usage error about the size.
    bool accepted;
};

class SnapshotSizeTest : public ::testing::TestWithParam<SnapshotSizeCase> {};

// Both eyes are rendered at the picture's size with every sample: the bound
// is on width x height x samples x 2, with the program's default samples when
// --samples is not given.
TEST_P(SnapshotSizeTest, CountsSamplesAndBothEyes) {
    const SnapshotSizeCase& c = GetParam();
    // --output is what turns the run into a snapshot; the case's own options follow it.
    const CommandLine line =
        parse(QStringList{QStringLiteral("--output"), QStringLiteral("shot.png")} + c.options,
              multisampledViewer());
    if (c.accepted) {
        EXPECT_EQ(line.action, CommandLine::Action::Snapshot) << line.message.toStdString();
        return;
    }
    EXPECT_EQ(line.action, CommandLine::Action::Exit);
    EXPECT_EQ(line.exitCode, CommandLine::kUsageError);
    // The message names --size even where the sample count is what takes the product past the
    // bound.
    EXPECT_TRUE(line.message.startsWith(QStringLiteral("viewer: --size "))) << line.message.toStdString();
    EXPECT_TRUE(line.message.contains(QStringLiteral("134217728"))) << line.message.toStdString();
}

// The bound is inclusive: 8192 x 8192 x 1 x 2 is exactly 134217728 and passes, while two samples
// double it and fail. 3840 x 2160 x 8 x 2 = 132710400 just fits; 4096 x 4096 x 8 x 2 = 268435456
// does not.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, SnapshotSizeTest,
    ::testing::Values(
        SnapshotSizeCase{"largest_at_one_sample", {"--size", "8192x8192", "--samples", "1"}, true},
        SnapshotSizeCase{"largest_at_two_samples", {"--size", "8192x8192", "--samples", "2"}, false},
        SnapshotSizeCase{"largest_at_the_default_four", {"--size", "8192x8192"}, false},
        SnapshotSizeCase{"uhd_at_eight", {"--size", "3840x2160", "--samples", "8"}, true},
        SnapshotSizeCase{"past_the_bound_at_eight", {"--size", "4096x4096", "--samples", "8"}, false},
        SnapshotSizeCase{"default_size_at_eight", {"--samples", "8"}, true}),
    [](const ::testing::TestParamInfo<SnapshotSizeCase>& info) { return std::string(info.param.name); });

TEST(SnapshotSize, HelpStatesTheBound) {
    // simplified() turns each run of white space into one space, so the phrase is found wherever
    // the help wraps.
    const QString help = parse({QStringLiteral("--help")}, multisampledViewer()).message.simplified();
    EXPECT_TRUE(help.contains(QStringLiteral("width x height x samples x 2 eyes at most 134217728")))
        << help.toStdString();
}

} // namespace
