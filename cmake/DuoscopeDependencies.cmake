# Every third-party dependency is found here, once, from Debian's packages.

set(CMAKE_AUTOMOC ON)
set(CMAKE_AUTORCC ON)
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets OpenGL Test 3DCore 3DRender 3DExtras 3DInput 3DLogic)
find_package(Vulkan REQUIRED)
find_package(glm REQUIRED)
find_package(fmt REQUIRED)
find_package(spdlog REQUIRED)
find_package(TBB REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
# assimp's exporter writes the showroom's FBX (tools/asset_generator).
find_package(assimp REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SPIRV_CROSS REQUIRED IMPORTED_TARGET spirv-cross-c-shared)
# SPIRV-Tools' validator checks SPIR-V read from disk before SPIRV-Cross sees it
# (Debian's spirv-tools ships it as a static library: SPIRV-Tools-static).
find_package(SPIRV-Tools REQUIRED)

# Debian ships stb as headers plus one library; only the headers are used.
find_path(STB_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb REQUIRED)
add_library(duoscope_stb INTERFACE)
target_include_directories(duoscope_stb SYSTEM INTERFACE ${STB_INCLUDE_DIR})
# Our own wrappers of its headers (cmake/stb), which quiet their warnings.
target_include_directories(duoscope_stb INTERFACE ${CMAKE_CURRENT_LIST_DIR}/stb)

find_path(TINYOBJLOADER_INCLUDE_DIR tiny_obj_loader.h REQUIRED)
find_library(TINYOBJLOADER_LIBRARY tinyobjloader REQUIRED)
add_library(duoscope_tinyobjloader INTERFACE)
target_include_directories(duoscope_tinyobjloader SYSTEM INTERFACE ${TINYOBJLOADER_INCLUDE_DIR})
target_link_libraries(duoscope_tinyobjloader INTERFACE ${TINYOBJLOADER_LIBRARY})

# tinygltf's code is built once by the model importer, with its own file and
# image access switched off (app/model_import/tinygltf_implementation.cpp).
find_path(TINYGLTF_INCLUDE_DIR tiny_gltf.h REQUIRED)
find_package(nlohmann_json REQUIRED)
add_library(duoscope_tinygltf INTERFACE)
target_include_directories(duoscope_tinygltf SYSTEM INTERFACE ${TINYGLTF_INCLUDE_DIR})
target_link_libraries(duoscope_tinygltf INTERFACE nlohmann_json::nlohmann_json)

find_program(GLSLC_EXECUTABLE glslc REQUIRED)
find_program(GLSLANG_VALIDATOR_EXECUTABLE glslangValidator REQUIRED)

if(DUOSCOPE_BUILD_TESTS)
    find_package(GTest REQUIRED)
endif()
if(DUOSCOPE_BUILD_BENCHMARKS)
    find_package(benchmark REQUIRED)
endif()
