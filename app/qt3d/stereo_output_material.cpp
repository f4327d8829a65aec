/*
 * Samples the two eye textures in one fragment shader and picks the composition by an integer
 * uniform. The shader text is completed once, at construction, with the Dubois matrices; after
 * that the setters only change parameter values, so switching the output needs no new shader.
 */
#include "stereo_output_material.h"

#include "opengl_effect.h"

#include <Qt3DRender/QAbstractTexture>
#include <Qt3DRender/QParameter>

namespace {

// Texture coordinates are derived from the position, so the quad needs no second attribute: clip
// -1 becomes 0, 0 becomes 0.5 and 1 becomes 1, with v = 0 at the bottom.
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
// bottom, 5 row interleaved, 6 Dubois anaglyph. The plain anaglyph mix is the
// one the Vulkan program's composition uses, so both programs look alike
// through the same glasses. The Dubois matrices are filled in from
// kDuboisLeft/kDuboisRight (%1, %2), each as mat3(row0, row1, row2): a row
// vector times it is the matrix times the column vector.
constexpr char kFragmentShader[] = R"(#version 150 core
uniform sampler2D leftEye;
uniform sampler2D rightEye;
uniform int outputMode;
// Row-interleaved: the screen row of the window's top row, and the window's
// height, both in device pixels, so that rows alternate by screen row.
uniform int screenRowOfTop;
uniform int windowHeight;
in vec2 texCoord;
out vec4 fragColor;

const mat3 duboisLeft = %1;
const mat3 duboisRight = %2;

vec3 decodeSrgb(vec3 c)
{
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
}

vec3 encodeSrgb(vec3 l)
{
    l = clamp(l, 0.0, 1.0);
    return mix(l * 12.92, 1.055 * pow(l, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), l));
}

void main()
{
    if (outputMode == 1) {
        vec3 left = texture(leftEye, texCoord).rgb;
        vec3 right = texture(rightEye, texCoord).rgb;
        fragColor = vec4(left.r, left.g, dot(right, vec3(0.15, 0.15, 0.7)), 1.0);
    } else if (outputMode == 6) {
        vec3 left = decodeSrgb(texture(leftEye, texCoord).rgb);
        vec3 right = decodeSrgb(texture(rightEye, texCoord).rgb);
        fragColor = vec4(encodeSrgb(left * duboisLeft + right * duboisRight), 1.0);
    } else if (outputMode == 2) {
        fragColor = vec4(texture(leftEye, texCoord).rgb, 1.0);
    } else if (outputMode == 3) {
        fragColor = vec4(texture(rightEye, texCoord).rgb, 1.0);
    } else if (outputMode == 4) {
        // Texture rows run bottom up: the top half is texCoord.y 0.5..1.
        if (texCoord.y >= 0.5)
            fragColor = vec4(texture(leftEye, vec2(texCoord.x, texCoord.y * 2.0 - 1.0)).rgb, 1.0);
        else
            fragColor = vec4(texture(rightEye, vec2(texCoord.x, texCoord.y * 2.0)).rgb, 1.0);
    } else if (outputMode == 5) {
        // gl_FragCoord counts rows from the window's bottom.
        int screenRow = screenRowOfTop + windowHeight - 1 - int(gl_FragCoord.y);
        if ((screenRow & 1) == 0)
            fragColor = vec4(texture(leftEye, texCoord).rgb, 1.0);
        else
            fragColor = vec4(texture(rightEye, texCoord).rgb, 1.0);
    } else if (texCoord.x < 0.5) {
        fragColor = vec4(texture(leftEye, vec2(texCoord.x * 2.0, texCoord.y)).rgb, 1.0);
    } else {
        fragColor = vec4(texture(rightEye, vec2(texCoord.x * 2.0 - 1.0, texCoord.y)).rgb, 1.0);
    }
}
)";

// These numbers must match the outputMode branches in the fragment shader. Its last two branches
// take any number not tested before them, so a mode returned here without a branch there would
// show side by side.
int shaderMode(StereoOutput output) {
    switch (output) {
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
    case StereoOutput::SideBySide:
    case StereoOutput::QuadBuffer:
        break;
    }
    return 0;
}

// Writes the matrix as GLSL source. Row 1, for example, reads m[3], m[4] and m[5]. GLSL takes the
// three vectors as columns, so the result is the transpose, which the shader allows for by
// multiplying with the vector on the left.
QString glslMat3(const RowMajor3x3& m) {
    QStringList rows;
    for (int row = 0; row < 3; ++row)
        rows.append(QStringLiteral("vec3(%1, %2, %3)")
                        .arg(double(m[row * 3]), 0, 'g', 9)
                        .arg(double(m[row * 3 + 1]), 0, 'g', 9)
                        .arg(double(m[row * 3 + 2]), 0, 'g', 9));
    return QStringLiteral("mat3(%1)").arg(rows.join(QStringLiteral(", ")));
}

// The %1 and %2 in the shader text are QString place markers, so the raw text is not valid GLSL
// until this has run. Any other percent sign followed by a digit in that text would be taken for a
// marker too.
QByteArray fragmentShader() {
    return QString::fromLatin1(kFragmentShader).arg(glslMat3(kDuboisLeft), glslMat3(kDuboisRight)).toLatin1();
}

} // namespace

StereoOutputMaterial::StereoOutputMaterial(Qt3DRender::QAbstractTexture* leftEye,
                                           Qt3DRender::QAbstractTexture* rightEye, Qt3DCore::QNode* parent)
    : Qt3DRender::QMaterial(parent)
    , m_outputMode(new Qt3DRender::QParameter(QStringLiteral("outputMode"), 0, this))
    , m_screenRowOfTop(new Qt3DRender::QParameter(QStringLiteral("screenRowOfTop"), 0, this))
    , m_windowHeight(new Qt3DRender::QParameter(QStringLiteral("windowHeight"), 1, this)) {
    setEffect(createOpenGLEffect(kVertexShader, fragmentShader(), this));
    // Parameters reach the shader by name: each string here and in the initialisers must equal a
    // uniform's name in the fragment shader.
    addParameter(new Qt3DRender::QParameter(QStringLiteral("leftEye"), leftEye, this));
    addParameter(new Qt3DRender::QParameter(QStringLiteral("rightEye"), rightEye, this));
    addParameter(m_outputMode);
    addParameter(m_screenRowOfTop);
    addParameter(m_windowHeight);
}

StereoOutputMaterial::~StereoOutputMaterial() = default;

// In side by side, each eye's full width is squeezed into half the window: x = 0.25 samples the
// left eye at 0.5, and x = 0.75 the right eye at 0.5.
void StereoOutputMaterial::setOutput(StereoOutput output) {
    m_outputMode->setValue(shaderMode(output));
}

// Call again whenever the window moves or changes height, since a shift by one row swaps the eyes'
// rows. With top row 101 and height 600, the top line has gl_FragCoord row 599 and gives 101 + 600
// - 1 - 599 = 101, odd, so the right eye; the bottom line gives 700, even, so the left.
void StereoOutputMaterial::setWindowRows(int screenRowOfTop, int windowHeight) {
    m_screenRowOfTop->setValue(screenRowOfTop);
    m_windowHeight->setValue(windowHeight);
}
