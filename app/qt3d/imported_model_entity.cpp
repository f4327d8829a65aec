/*
 * Turns an imported scene into a tree of Qt 3D entities: one entity with a transform per node, and
 * below it one entity per primitive with geometry and material. Textures and materials are made on
 * first use and shared through caches that live for one call. Nodes, meshes and materials are
 * indexed without checks, so the scene must already hold to what validateImportedScene demands,
 * above all that parents come before their children.
 */
#include "imported_model_entity.h"

#include "image_texture.h"
#include "metal_rough_material.h"

#include <QMatrix4x4>
#include <Qt3DCore/QAttribute>
#include <Qt3DCore/QBuffer>
#include <Qt3DCore/QEntity>
#include <Qt3DCore/QGeometry>
#include <Qt3DCore/QTransform>
#include <Qt3DRender/QGeometryRenderer>
#include <Qt3DRender/QTexture>
#include <cstring>
#include <map>
#include <tuple>
#include <utility>

namespace {

using Qt3DCore::QAttribute;

// QByteArray makes its own copy here, so the buffers do not depend on the scene afterwards.
template <typename T>
QByteArray bytesOf(const std::vector<T>& values) {
    return QByteArray(reinterpret_cast<const char*>(values.data()), qsizetype(values.size() * sizeof(T)));
}

// A vertex attribute of `size` floats per vertex. Missing attributes are
// given their neutral value, so the shader reads the same inputs for every
// primitive (an unbound colour would read as black).
template <typename T>
void addAttribute(Qt3DCore::QGeometry* geometry, const QString& name, const std::vector<T>& values,
                  std::size_t count, T neutral) {
    auto* buffer = new Qt3DCore::QBuffer(geometry);
    // Any length other than the vertex count takes the neutral branch: an empty list for 4
    // vertices becomes 4 copies of the neutral value.
    buffer->setData(values.size() == count ? bytesOf(values) : bytesOf(std::vector<T>(count, neutral)));
    // Component count and stride both follow from the glm type: a vec3 gives 3 floats and 12
    // bytes.
    auto* attribute = new QAttribute(buffer, name, QAttribute::Float, uint(T::length()), uint(count), 0,
                                     uint(sizeof(T)), geometry);
    attribute->setAttributeType(QAttribute::VertexAttribute);
    geometry->addAttribute(attribute);
}

// The primitive's data ends up in a renderer owned by `parent`, with the geometry, its buffers and
// its attributes owned below that, so they all go together.
Qt3DRender::QGeometryRenderer* geometryOf(const all::ImportedPrimitive& primitive, Qt3DCore::QNode* parent) {
    auto* renderer = new Qt3DRender::QGeometryRenderer(parent);
    auto* geometry = new Qt3DCore::QGeometry(renderer);
    const std::size_t count = primitive.positions.size();
    // Positions have to be added first, because the bounding volume further down is taken from the
    // geometry's first attribute.
    addAttribute(geometry, QAttribute::defaultPositionAttributeName(), primitive.positions, count,
                 glm::vec3(0.0f));
    // The neutral frame is a normal along +Z and a tangent along +X with handedness 1; the neutral
    // colour is white, which leaves a multiplied colour unchanged.
    addAttribute(geometry, QAttribute::defaultNormalAttributeName(), primitive.normals, count,
                 glm::vec3(0.0f, 0.0f, 1.0f));
    addAttribute(geometry, QAttribute::defaultTangentAttributeName(), primitive.tangents, count,
                 glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
    addAttribute(geometry, QAttribute::defaultTextureCoordinateAttributeName(), primitive.texCoords[0], count,
                 glm::vec2(0.0f));
    addAttribute(geometry, QAttribute::defaultTextureCoordinate1AttributeName(), primitive.texCoords[1],
                 count, glm::vec2(0.0f));
    addAttribute(geometry, QAttribute::defaultColorAttributeName(), primitive.colors, count, glm::vec4(1.0f));

    auto* indexBuffer = new Qt3DCore::QBuffer(geometry);
    indexBuffer->setData(bytesOf(primitive.indices));
    auto* indices = new QAttribute(geometry);
    indices->setAttributeType(QAttribute::IndexAttribute);
    indices->setVertexBaseType(QAttribute::UnsignedInt);
    indices->setBuffer(indexBuffer);
    indices->setCount(uint(primitive.indices.size()));
    geometry->addAttribute(indices);
    // The bounds come from the positions' own extent.
    geometry->setBoundingVolumePositionAttribute(geometry->attributes().constFirst());

    renderer->setGeometry(geometry);
    renderer->setPrimitiveType(Qt3DRender::QGeometryRenderer::Triangles);
    // For an indexed draw this is the number of indices, not of vertices: a quad of 4 vertices and
    // 6 indices needs 6.
    renderer->setVertexCount(int(primitive.indices.size()));
    return renderer;
}

// Copied row by row because QImage decides its own row stride, while the source rows lie without
// gaps: at width 5, row 2 starts at byte 40. The source must hold width x height x 4 bytes.
QImage imageOf(const all::ImportedImage& image) {
    QImage picture(image.width, image.height, QImage::Format_RGBA8888);
    for (int y = 0; y < image.height; ++y)
        std::memcpy(picture.scanLine(y), image.rgba.data() + std::size_t(y) * std::size_t(image.width) * 4,
                    std::size_t(image.width) * 4);
    return picture;
}

// Repeat leaves the switch for the final return, which also catches a value outside the
// enumeration. Without a default label, compilers can warn when an enumerator is added and not
// handled.
Qt3DRender::QTextureWrapMode::WrapMode wrapOf(all::ImportedWrap wrap) {
    switch (wrap) {
    case all::ImportedWrap::ClampToEdge:
        return Qt3DRender::QTextureWrapMode::ClampToEdge;
    case all::ImportedWrap::MirroredRepeat:
        return Qt3DRender::QTextureWrapMode::MirroredRepeat;
    case all::ImportedWrap::Repeat:
        break;
    }
    return Qt3DRender::QTextureWrapMode::Repeat;
}

// Serves both magnification and minification. As in wrapOf, the last enumerator shares the final
// return with unknown values.
Qt3DRender::QAbstractTexture::Filter filterOf(all::ImportedFilter filter) {
    using Qt3DRender::QAbstractTexture;
    switch (filter) {
    case all::ImportedFilter::Nearest:
        return QAbstractTexture::Nearest;
    case all::ImportedFilter::Linear:
        return QAbstractTexture::Linear;
    case all::ImportedFilter::NearestMipmapNearest:
        return QAbstractTexture::NearestMipMapNearest;
    case all::ImportedFilter::LinearMipmapNearest:
        return QAbstractTexture::LinearMipMapNearest;
    case all::ImportedFilter::NearestMipmapLinear:
        return QAbstractTexture::NearestMipMapLinear;
    case all::ImportedFilter::LinearMipmapLinear:
        break;
    }
    return QAbstractTexture::LinearMipMapLinear;
}

// The part after the last underscore is the key: "door_left_chrome" looks up "chrome". A name
// without an underscore, or with a key the table lacks, gives null, and the primitive's own
// material is used.
Qt3DRender::QMaterial* showroomMaterialOf(const std::string& nodeName,
                                          const QHash<QString, Qt3DRender::QMaterial*>& showroom) {
    const QString name = QString::fromStdString(nodeName);
    const qsizetype underscore = name.lastIndexOf(QLatin1Char('_'));
    return underscore < 0 ? nullptr : showroom.value(name.mid(underscore + 1));
}

} // namespace

// What is made here hangs below `parent`, directly or through an entity, so deleting `parent`
// removes the whole model with its textures and materials.
void buildImportedModel(const all::ImportedScene& scene,
                        const QHash<QString, Qt3DRender::QMaterial*>& showroom,
                        Qt3DRender::QAbstractTexture* environment, Qt3DCore::QEntity* parent) {
    // A Qt 3D texture carries its sampling, so each image gets one texture per
    // sampler it is read with, made on first use. They all share one QImage,
    // whose pixels are converted once and which Qt 3D's generators compare by
    // its cache key.
    std::vector<QImage> pictures(scene.images.size());
    // The key is the image index with the four sampler values. If one material repeats image 0 and
    // another clamps it, two textures result from one QImage.
    std::map<std::pair<int, std::tuple<int, int, int, int>>, Qt3DRender::QAbstractTexture*> textures;
    const auto textureOf = [&](const all::ImportedTexture& reference) -> Qt3DRender::QAbstractTexture* {
        // The cast makes -1 a huge number, so this one test covers both "no image" and an index
        // past the end.
        if (std::size_t(reference.image) >= scene.images.size())
            return nullptr;
        const all::ImportedSampler& sampler = reference.sampler;
        const auto key =
            std::pair(reference.image, std::tuple(int(sampler.wrapS), int(sampler.wrapT),
                                                  int(sampler.magFilter), int(sampler.minFilter)));
        // Looking up a missing key inserts a null pointer, and the reference lets the assignment
        // below fill that same entry.
        Qt3DRender::QAbstractTexture*& texture = textures[key];
        if (texture)
            return texture;
        QImage& picture = pictures[std::size_t(reference.image)];
        if (picture.isNull())
            picture = imageOf(scene.images[std::size_t(reference.image)]);
        texture = createImageTexture(picture, true, parent);
        // These calls replace the sampling that createImageTexture sets, including the wrap mode
        // passed to it.
        texture->wrapMode()->setX(wrapOf(sampler.wrapS));
        texture->wrapMode()->setY(wrapOf(sampler.wrapT));
        texture->setMagnificationFilter(filterOf(sampler.magFilter));
        texture->setMinificationFilter(filterOf(sampler.minFilter));
        return texture;
    };
    // Made on first use: a model of many materials may draw with few of them.
    std::vector<Qt3DRender::QMaterial*> materials(scene.materials.size() + 1, nullptr);
    // The extra last slot serves primitives without a material: with 3 materials, index -1 uses
    // slot 3, which holds a default material shared by all such primitives.
    const auto material = [&](int index) {
        const std::size_t slot = index < 0 ? scene.materials.size() : std::size_t(index);
        if (!materials[slot])
            materials[slot] = new MetalRoughMaterial(
                index < 0 ? all::ImportedMaterial{} : scene.materials[slot], textureOf, environment, parent);
        return materials[slot];
    };

    // Runs parallel to scene.nodes, so a parent index finds its entity directly. The entity exists
    // by then only because parents come first.
    std::vector<Qt3DCore::QEntity*> entities(scene.nodes.size(), nullptr);
    for (std::size_t i = 0; i < scene.nodes.size(); ++i) {
        const all::ImportedNode& node = scene.nodes[i];
        auto* entity = new Qt3DCore::QEntity(node.parent < 0 ? parent : entities[std::size_t(node.parent)]);
        entities[i] = entity;
        entity->setObjectName(QString::fromStdString(node.name));
        auto* transform = new Qt3DCore::QTransform(entity);
        QMatrix4x4 matrix;
        // Both types are filled column by column here, so no transpose is needed. QMatrix4x4's
        // constructor from a float array reads row by row and would turn the matrix round.
        for (int column = 0; column < 4; ++column)
            matrix.setColumn(column, QVector4D(node.local[column].x, node.local[column].y,
                                               node.local[column].z, node.local[column].w));
        transform->setMatrix(matrix);
        entity->addComponent(transform);
        // A node without a mesh still keeps its entity and transform, since its children hang
        // below it.
        if (node.mesh < 0)
            continue;
        // A showroom material found by name replaces the material of every primitive in this node,
        // and the imported ones are then not created on its account.
        Qt3DRender::QMaterial* replacement = showroomMaterialOf(node.name, showroom);
        for (const all::ImportedPrimitive& primitive : scene.meshes[std::size_t(node.mesh)].primitives) {
            // Each primitive gets an entity of its own so that it can carry its own geometry and
            // material. The node's transform reaches it through the parent. A mesh named by two
            // nodes has its geometry built twice, while its materials are shared.
            auto* part = new Qt3DCore::QEntity(entity);
            part->addComponent(geometryOf(primitive, part));
            part->addComponent(replacement ? replacement : material(primitive.material));
        }
    }
}
