/*
 * Creates the environment textures under the given owner and fills three of them from files, all
 * or none. Whatever happens, the four pointers returned refer to real textures, so materials can
 * bind them without a null check. The path of the first file that fails serves both as the failure
 * flag and as the text of the single warning.
 */
#include "environment_maps.h"

#include "Aurel/scene/texture_2d.h"
#include "common/scene_folder.h"
#include "vulkan_logging.h"

#include <QFileInfo>
#include <memory>
#include <utility>
#include <vector>

namespace all {

namespace {

// Makes a single opaque white texel, 1 x 1 x 4 bytes of 0xff. Each size and count is written, not
// just the pixels, because the texture may already describe a map that loaded before another one
// failed.
void makeBlank(Aurel::Texture2D& texture) {
    texture.format.set(TarnGpu::Format::R8G8B8A8_UNORM);
    texture.width.set(1);
    texture.height.set(1);
    texture.depth.set(1);
    texture.mipLevels.set(1);
    texture.arrayLayers.set(1);
    texture.pixelData.set(std::vector<uint8_t>(4, 0xff));
}

} // namespace

EnvironmentMaps loadEnvironmentMaps(TarnFoundation::Object& owner) {
    EnvironmentMaps maps;
    const auto texture = [&owner](const char* name) {
        auto* made = owner.addChild(std::make_unique<Aurel::Texture2D>());
        made->setObjectName(name);
        return made;
    };
    maps.blank = texture("Blank Texture");
    makeBlank(*maps.blank);
    maps.irradiance = texture("Environment Irradiance");
    maps.specular = texture("Environment Specular");
    maps.brdf = texture("Environment BRDF");

    // Around the sky in u, from zenith to nadir in v; trilinear within and
    // between the roughness levels.
    for (Aurel::Texture2D* map : {maps.irradiance, maps.specular}) {
        // Repeating in u filters the last column into the first, which hides the seam. Clamping v
        // keeps the rows at one pole from blending with those at the other.
        map->addressModeU.set(TarnGpu::AddressMode::Repeat);
        map->addressModeV.set(TarnGpu::AddressMode::ClampToEdge);
    }
    // Neither axis of the table is cyclic, so a lookup at one border must not blend in the
    // opposite one.
    maps.brdf->addressModeU.set(TarnGpu::AddressMode::ClampToEdge);
    maps.brdf->addressModeV.set(TarnGpu::AddressMode::ClampToEdge);

    // A scene folder without the maps is looked at once, quietly, before the
    // reader would log each missing file.
    QString missing;
    const std::pair<Aurel::Texture2D*, const char*> files[] = {
        {maps.irradiance, "environment_irradiance.dds"},
        {maps.specular, "environment_specular.dds"},
        {maps.brdf, "environment_brdf.dds"}};
    for (const auto& [map, file] : files)
        if (const QString path = sceneFilePath(QString::fromLatin1(file));
            missing.isEmpty() && !QFileInfo::exists(path))
            missing = path;
    for (const auto& [map, file] : files) {
        const QString path = sceneFilePath(QString::fromLatin1(file));
        // Once a path is recorded, the short circuit skips the remaining loads, so the first
        // failure is the one reported.
        if (missing.isEmpty() && !map->loadTexture(path.toStdString()))
            missing = path;
    }
    if (!missing.isEmpty()) {
        qCWarning(lcVulkanViewer,
                  "No image-based light: \"%s\" cannot be read; models are lit by a flat ambient",
                  qPrintable(missing));
        // Maps that did load are blanked too, so no program mixes a real map with a blank one.
        // `present` and `specularLevels` keep their defaults, false and 1.
        for (Aurel::Texture2D* map : {maps.irradiance, maps.specular, maps.brdf})
            makeBlank(*map);
        return maps;
    }
    maps.present = true;
    // Read only after loading, so that the count is the file's own.
    maps.specularLevels = maps.specular->mipLevels.get();
    return maps;
}

} // namespace all
