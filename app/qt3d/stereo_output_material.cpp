/*
 * Composes two eye textures into one window image with a single shader program that picks its
 * layout by an integer uniform, so a change of output sets a parameter and does not rebuild the
 * effect. The colour matrices are written into the shader text as constants at construction, while
 * everything that can change later is a QParameter whose name matches a uniform. Each texture read
 * in the shader goes through masked(), which applies the black bands in the eye image's own
 * coordinates, before any layout places that image in the window.
 */
#include "stereo_output_material.h"

#include "opengl_effect.h"

#include <QVector2D>
#include <Qt3DRender/QAbstractTexture>
#include <Qt3DRender/QParameter>

namespace {

// The texture coordinate is derived from the position, so the quad needs no second attribute:
// corner (-1, -1) gives (0, 0) and corner (1, 1) gives (1, 1).
constexpr char kVertexShader[] = R"(#version 150 core
in vec2 vertexPosition;
out vec2 texCoord;
void main()
{
    texCoord = vertexPosition * 0.5 + 0.5;
    gl_Position = vec4(vertexPosition, 0.0, 1.0);
}
)";

// outputMode: 0 side by side, 1 anaglyph, 2 left eye, 3 right eye, 4 top and
// bottom, 5 row interleaved, 6 Dubois anaglyph (red/cyan), 7 column
// interleaved, 8 checkerboard, 9 Dubois green/magenta, 10 Dubois amber/blue,
// 11 side by side at full width, 12 top and bottom at full height. The plain
// anaglyph mix is the one the Vulkan program's composition uses, so both
// programs look alike through the same glasses. The Dubois matrices are
// filled in from the shell's tables (%1 to %6: red/cyan, green/magenta,
// amber/blue, left then right), each as mat3(row0, row1, row2): a row vector
// times it is the matrix times the column vector.
constexpr char kFragmentShader[] = R"(#version 150 core
uniform sampler2D leftEye;
uniform sampler2D rightEye;
uniform int outputMode;
// Interleaved: the screen row of the window's top row, the window's height
// and the screen column of its left column, all in device pixels, so that
// rows and columns alternate as the screen counts them.
uniform int screenRowOfTop;
uniform int windowHeight;
uniform int screenColumnOfLeft;
// The floating window: the shares of each target's width masked black at
// its left (x) and right (y) edge.
uniform vec2 leftEyeBands;
uniform vec2 rightEyeBands;
in vec2 texCoord;
out vec4 fragColor;

const mat3 duboisRedCyanLeft = %1;
const mat3 duboisRedCyanRight = %2;
const mat3 duboisGreenMagentaLeft = %3;
const mat3 duboisGreenMagentaRight = %4;
const mat3 duboisAmberBlueLeft = %5;
const mat3 duboisAmberBlueRight = %6;

vec3 decodeSrgb(vec3 c)
{
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
}

vec3 encodeSrgb(vec3 l)
{
    l = clamp(l, 0.0, 1.0);
    return mix(l * 12.92, 1.055 * pow(l, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), l));
}

vec3 masked(sampler2D eye, vec2 bands, vec2 uv)
{
    if (uv.x < bands.x || uv.x > 1.0 - bands.y)
        return vec3(0.0);
    return texture(eye, uv).rgb;
}

vec3 leftAt(vec2 uv)
{
    return masked(leftEye, leftEyeBands, uv);
}

vec3 rightAt(vec2 uv)
{
    return masked(rightEye, rightEyeBands, uv);
}

vec4 dubois(mat3 leftMatrix, mat3 rightMatrix)
{
    vec3 left = decodeSrgb(leftAt(texCoord));
    vec3 right = decodeSrgb(rightAt(texCoord));
    return vec4(encodeSrgb(left * leftMatrix + right * rightMatrix), 1.0);
}

vec4 eyeByParity(int parity)
{
    if ((parity & 1) == 0)
        return vec4(leftAt(texCoord), 1.0);
    return vec4(rightAt(texCoord), 1.0);
}

void main()
{
    if (outputMode == 1) {
        vec3 left = leftAt(texCoord);
        vec3 right = rightAt(texCoord);
        fragColor = vec4(left.r, left.g, dot(right, vec3(0.15, 0.15, 0.7)), 1.0);
    } else if (outputMode == 6) {
        fragColor = dubois(duboisRedCyanLeft, duboisRedCyanRight);
    } else if (outputMode == 9) {
        fragColor = dubois(duboisGreenMagentaLeft, duboisGreenMagentaRight);
    } else if (outputMode == 10) {
        fragColor = dubois(duboisAmberBlueLeft, duboisAmberBlueRight);
    } else if (outputMode == 5 || outputMode == 7 || outputMode == 8) {
        // gl_FragCoord counts rows from the window's bottom.
        int screenRow = screenRowOfTop + windowHeight - 1 - int(gl_FragCoord.y);
        int screenColumn = screenColumnOfLeft + int(gl_FragCoord.x);
        fragColor = eyeByParity(outputMode == 5 ? screenRow
                                : outputMode == 7 ? screenColumn
                                                  : screenRow + screenColumn);
    } else if (outputMode == 11) {
        // Each half shows the middle half of its eye's frame, unscaled.
        if (texCoord.x < 0.5)
            fragColor = vec4(leftAt(vec2(texCoord.x + 0.25, texCoord.y)), 1.0);
        else
            fragColor = vec4(rightAt(vec2(texCoord.x - 0.25, texCoord.y)), 1.0);
    } else if (outputMode == 12) {
        if (texCoord.y >= 0.5)
            fragColor = vec4(leftAt(vec2(texCoord.x, texCoord.y - 0.25)), 1.0);
        else
            fragColor = vec4(rightAt(vec2(texCoord.x, texCoord.y + 0.25)), 1.0);
    } else if (outputMode == 2) {
        fragColor = vec4(leftAt(texCoord), 1.0);
    } else if (outputMode == 3) {
        fragColor = vec4(rightAt(texCoord), 1.0);
    } else if (outputMode == 4) {
        // Texture rows run bottom up: the top half is texCoord.y 0.5..1.
        if (texCoord.y >= 0.5)
            fragColor = vec4(leftAt(vec2(texCoord.x, texCoord.y * 2.0 - 1.0)), 1.0);
        else
            fragColor = vec4(rightAt(vec2(texCoord.x, texCoord.y * 2.0)), 1.0);
    } else if (texCoord.x < 0.5) {
        fragColor = vec4(leftAt(vec2(texCoord.x * 2.0, texCoord.y)), 1.0);
    } else {
        fragColor = vec4(rightAt(vec2(texCoord.x * 2.0 - 1.0, texCoord.y)), 1.0);
    }
}
)";

// These numbers are matched by hand to the comparisons in the fragment shader's main(), so both
// must change together. Without a default label, compilers can warn when a new StereoOutput value
// has no case.
int shaderMode(StereoOutput output) {
    switch (output) {
    // Red and green come from the left eye, blue from a weighted mix of the right. The weights
    // 0.15, 0.15 and 0.7 add up to 1, so white stays white.
    case StereoOutput::Anaglyph:
        return 1;
    case StereoOutput::LeftEye:
        return 2;
    case StereoOutput::RightEye:
        return 3;
    case StereoOutput::TopBottom:
        return 4;
    case StereoOutput::RowInterleaved:
        return 5;
    case StereoOutput::AnaglyphDubois:
        return 6;
    case StereoOutput::ColumnInterleaved:
        return 7;
    case StereoOutput::Checkerboard:
        return 8;
    case StereoOutput::AnaglyphGreenMagenta:
        return 9;
    case StereoOutput::AnaglyphAmberBlue:
        return 10;
    // Nothing is squeezed; the outer quarters of each eye image are cut off instead. Window x 0.1
    // reads the left eye at 0.35, and x 0.9 reads the right eye at 0.65.
    case StereoOutput::SideBySideFull:
        return 11;
    case StereoOutput::TopBottomFull:
        return 12;
    // The shader has no test for 0: side by side is its last else branch, where window x 0.25
    // reads the middle of the left eye and 0.75 the middle of the right.
    case StereoOutput::SideBySide:
    case StereoOutput::QuadBuffer:
        break;
    }
    return 0;
}

// GLSL's mat3 takes its arguments as columns, so each row of m becomes a column and the shader has
// to write vector * matrix. Row 1, for example, takes m[3] to m[5] and yields the green result.
// Nine significant digits carry a float without loss, and arg() writes a decimal point whatever
// the locale.
QString glslMat3(const RowMajor3x3& m) {
    QStringList rows;
    for (int row = 0; row < 3; ++row)
        rows.append(QStringLiteral("vec3(%1, %2, %3)")
                        .arg(double(m[row * 3]), 0, 'g', 9)
                        .arg(double(m[row * 3 + 1]), 0, 'g', 9)
                        .arg(double(m[row * 3 + 2]), 0, 'g', 9));
    return QStringLiteral("mat3(%1)").arg(rows.join(QStringLiteral(", ")));
}

// The order of the arguments must match %1 to %6 in the shader. A single arg() call fills them all
// in one pass; any other % followed by a digit in the shader text would be taken for a placeholder
// too.
QByteArray fragmentShader() {
    return QString::fromLatin1(kFragmentShader)
        .arg(glslMat3(kDuboisLeft), glslMat3(kDuboisRight), glslMat3(kDuboisGreenMagentaLeft),
             glslMat3(kDuboisGreenMagentaRight), glslMat3(kDuboisAmberBlueLeft),
             glslMat3(kDuboisAmberBlueRight))
        .toLatin1();
}

} // namespace

StereoOutputMaterial::StereoOutputMaterial(Qt3DRender::QAbstractTexture* leftEye,
                                           Qt3DRender::QAbstractTexture* rightEye, Qt3DCore::QNode* parent)
    : Qt3DRender::QMaterial(parent)
    , m_outputMode(new Qt3DRender::QParameter(QStringLiteral("outputMode"), 0, this))
    , m_screenRowOfTop(new Qt3DRender::QParameter(QStringLiteral("screenRowOfTop"), 0, this))
    , m_windowHeight(new Qt3DRender::QParameter(QStringLiteral("windowHeight"), 1, this))
    , m_screenColumnOfLeft(new Qt3DRender::QParameter(QStringLiteral("screenColumnOfLeft"), 0, this))
    , m_leftEyeBands(new Qt3DRender::QParameter(QStringLiteral("leftEyeBands"), QVector2D(), this))
    , m_rightEyeBands(new Qt3DRender::QParameter(QStringLiteral("rightEyeBands"), QVector2D(), this)) {
    setEffect(createOpenGLEffect(kVertexShader, fragmentShader(), this));
    // Not kept in members, because the materials' textures are not exchanged after construction.
    addParameter(new Qt3DRender::QParameter(QStringLiteral("leftEye"), leftEye, this));
    addParameter(new Qt3DRender::QParameter(QStringLiteral("rightEye"), rightEye, this));
    // Being a child of the material is not enough: a parameter reaches the shader only once it is
    // added.
    addParameter(m_outputMode);
    addParameter(m_screenRowOfTop);
    addParameter(m_windowHeight);
    addParameter(m_screenColumnOfLeft);
    addParameter(m_leftEyeBands);
    addParameter(m_rightEyeBands);
}

// Takes the bands by target, not by eye, so the caller has already allowed for swapped eyes. With
// x = 0.1 the shader blackens image positions below 0.1, and with y = 0.1 those above 0.9.
void StereoOutputMaterial::setTargetBands(QVector2D leftTarget, QVector2D rightTarget) {
    m_leftEyeBands->setValue(leftTarget);
    m_rightEyeBands->setValue(rightTarget);
}

StereoOutputMaterial::~StereoOutputMaterial() = default;

void StereoOutputMaterial::setOutput(StereoOutput output) {
    m_outputMode->setValue(shaderMode(output));
}

// The shader needs all three because gl_FragCoord counts from the window's bottom left. With top
// row 51 and height 100, the top pixel row becomes 51 + 100 - 1 - 99 = 51, odd and so the right
// eye; the bottom one becomes 150, the left eye. A window moved by one row therefore needs new
// values to keep the eyes on their screen rows.
void StereoOutputMaterial::setWindowRows(int screenRowOfTop, int windowHeight, int screenColumnOfLeft) {
    m_screenRowOfTop->setValue(screenRowOfTop);
    m_windowHeight->setValue(windowHeight);
    m_screenColumnOfLeft->setValue(screenColumnOfLeft);
}
