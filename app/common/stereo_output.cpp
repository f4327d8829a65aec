/*
 * Maps each stereo output to its command-line name and its window title and back, steps from one
 * output to the next, and computes the Dubois anaglyph for single pixels on the CPU. The texts
 * come from kNames, while the order of the lists and of the stepping comes from kStereoOutputCycle
 * in the header, so a new output needs an entry in both. The environment variable goes through the
 * same name lookup, with quad-buffered stereo taken out.
 */
#include "common/stereo_output.h"

#include <QLoggingCategory>
#include <QtGlobal>
#include <algorithm>
#include <cmath>

// Shared by both programs, so not under either program's own category.
Q_LOGGING_CATEGORY(lcStereoOutput, "duoscope.stereo", QtInfoMsg)

namespace {

struct OutputNames {
    StereoOutput output;
    const char* name;
    const char* title;
};

// Looked up by value, so the order is free except for the first entry, which namesOf() falls back
// to. The texts must stay within Latin-1, as they are read that way in both directions.
constexpr OutputNames kNames[] = {
    {StereoOutput::SideBySide, "side-by-side", "Side by side"},
    {StereoOutput::SideBySideFull, "side-by-side-full", "Side by side, full width"},
    {StereoOutput::TopBottom, "top-bottom", "Top and bottom"},
    {StereoOutput::TopBottomFull, "top-bottom-full", "Top and bottom, full height"},
    {StereoOutput::RowInterleaved, "row-interleaved", "Row interleaved"},
    {StereoOutput::ColumnInterleaved, "column-interleaved", "Column interleaved"},
    {StereoOutput::Checkerboard, "checkerboard", "Checkerboard"},
    {StereoOutput::Anaglyph, "anaglyph", "Anaglyph (red/cyan)"},
    {StereoOutput::AnaglyphDubois, "anaglyph-dubois", "Anaglyph, Dubois (red/cyan)"},
    {StereoOutput::AnaglyphGreenMagenta, "anaglyph-green-magenta", "Anaglyph, Dubois (green/magenta)"},
    {StereoOutput::AnaglyphAmberBlue, "anaglyph-amber-blue", "Anaglyph, Dubois (amber/blue)"},
    {StereoOutput::LeftEye, "left-eye", "Left eye"},
    {StereoOutput::RightEye, "right-eye", "Right eye"},
    {StereoOutput::QuadBuffer, "quad-buffer", "Quad-buffered stereo"},
};

const OutputNames& namesOf(StereoOutput output) {
    for (const OutputNames& names : kNames)
        if (names.output == output)
            return names;
    return kNames[0];
}

// Turns an 8-bit sRGB value into linear light, with the straight segment near black: 128 gives
// 0.502, then about 0.216.
float decodeSrgb(int value) {
    const float c = float(value) / 255.0f;
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

int encodeSrgb(float linear) {
    // Dubois's matrices have negative entries, so a sum can leave 0..1; unclamped, the result
    // would fall outside 0..255.
    const float l = std::clamp(linear, 0.0f, 1.0f);
    const float c = l <= 0.0031308f ? l * 12.92f : 1.055f * std::pow(l, 1.0f / 2.4f) - 0.055f;
    // Rounds instead of truncating, so a value decoded and encoded again does not drop by one.
    return int(std::lround(c * 255.0f));
}

} // namespace

QString stereoOutputName(StereoOutput output) {
    return QString::fromLatin1(namesOf(output).name);
}

QString stereoOutputTitle(StereoOutput output) {
    return QString::fromLatin1(namesOf(output).title);
}

QString eyesSwappedTitle(bool swapped) {
    return swapped ? QStringLiteral("Eyes swapped") : QStringLiteral("Eyes as rendered");
}

QString floatingWindowTitle(bool enabled) {
    return enabled ? QStringLiteral("Floating window on") : QStringLiteral("Floating window off");
}

std::optional<StereoOutput> stereoOutputFromName(QStringView name) {
    for (const OutputNames& names : kNames)
        if (name == QLatin1String(names.name))
            return names.output;
    return std::nullopt;
}

QStringList stereoOutputNames() {
    QStringList names;
    for (StereoOutput output : kStereoOutputCycle)
        names.append(stereoOutputName(output));
    return names;
}

StereoOutput nextStereoOutput(StereoOutput current, bool quadBufferAvailable) {
    const auto at = std::find(kStereoOutputCycle.begin(), kStereoOutputCycle.end(), current);
    for (std::size_t step = 1; step <= kStereoOutputCycle.size(); ++step) {
        // Wraps past the end of the cycle: from RightEye (12 of 14) step 1 reaches QuadBuffer at
        // 13, and without stereo buffers step 2 gives 14 % 14 = 0, side by side.
        const std::size_t index =
            (std::size_t(at - kStereoOutputCycle.begin()) + step) % kStereoOutputCycle.size();
        const StereoOutput next = kStereoOutputCycle[index];
        if (next != StereoOutput::QuadBuffer || quadBufferAvailable)
            return next;
    }
    return current;
}

// The pair holds references, which stay valid because the matrices are constants at namespace
// scope.
DuboisPair duboisMatrices(DuboisGlasses glasses) {
    switch (glasses) {
    case DuboisGlasses::GreenMagenta:
        return {kDuboisGreenMagentaLeft, kDuboisGreenMagentaRight};
    case DuboisGlasses::AmberBlue:
        return {kDuboisAmberBlueLeft, kDuboisAmberBlueRight};
    case DuboisGlasses::RedCyan:
        break;
    }
    return {kDuboisLeft, kDuboisRight};
}

std::array<int, 3> duboisAnaglyph(DuboisGlasses glasses, std::array<int, 3> left, std::array<int, 3> right) {
    const DuboisPair m = duboisMatrices(glasses);
    std::array<int, 3> out{};
    for (int row = 0; row < 3; ++row) {
        // Both eyes are added in linear light before the one clamp, so a negative share of one eye
        // can offset the other's excess. With both pixels white, the red/cyan red row gives 1.133
        // - 0.133 = 1.0, which encodes to 255.
        float sum = 0.0f;
        for (int column = 0; column < 3; ++column)
            sum += m.left[row * 3 + column] * decodeSrgb(left[column]) +
                   m.right[row * 3 + column] * decodeSrgb(right[column]);
        out[row] = encodeSrgb(sum);
    }
    return out;
}

StereoOutput parseComposedStereoOutput(const QByteArray& value) {
    // qgetenv() gives an empty array for an unset variable too, so neither case logs a warning.
    if (value.isEmpty())
        return StereoOutput::SideBySide;
    const std::optional<StereoOutput> output = stereoOutputFromName(QString::fromLocal8Bit(value));
    // "quad-buffer" is a known name but not accepted here; it takes the same warning and fallback
    // as an unknown one.
    if (output && *output != StereoOutput::QuadBuffer)
        return *output;
    // Both texts go into one arg() call, so a "%2" inside the user's value is not itself replaced.
    qCWarning(lcStereoOutput).noquote()
        << QStringLiteral("DUOSCOPE_STEREO_OUTPUT=\"%1\" is not known; accepted values are \"%2\"; "
                          "showing side by side")
               .arg(QString::fromLocal8Bit(value), composedStereoOutputNames().join(QLatin1String("\", \"")));
    return StereoOutput::SideBySide;
}

StereoOutput composedStereoOutputFromEnvironment() {
    return parseComposedStereoOutput(qgetenv("DUOSCOPE_STEREO_OUTPUT"));
}

QStringList composedStereoOutputNames() {
    QStringList names = stereoOutputNames();
    names.removeAll(stereoOutputName(StereoOutput::QuadBuffer));
    return names;
}
