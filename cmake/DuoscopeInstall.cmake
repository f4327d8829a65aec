# What `cmake --install` puts where: the programs and their model reader in
# bin/, their shared libraries (ours, and our SpaceMouse navigation library) in
# lib/, the scene folder they read at
# run time in share/duoscope/scene, and per program a menu entry with the
# icon in the hicolor theme and the file types it opens. Included after every
# subsystem, so that a program joins once its target exists.

set(DUOSCOPE_DESKTOP_DIR ${PROJECT_SOURCE_DIR}/resources/desktop)

set(duoscope_programs Duoscope_Qt3D Duoscope_Vulkan)
set(duoscope_desktop_entries duoscope-qt3d duoscope-vulkan)
foreach(program desktop IN ZIP_LISTS duoscope_programs duoscope_desktop_entries)
    if(TARGET ${program})
        install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
        # The importer starts the model reader from the program's own folder.
        if(TARGET duoscope_model_reader)
            add_dependencies(${program} duoscope_model_reader)
        endif()
        install(FILES ${DUOSCOPE_DESKTOP_DIR}/${desktop}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    endif()
endforeach()

# The reader program the importer starts for assimp's formats, beside the
# programs.
if(TARGET duoscope_model_reader)
    install(TARGETS duoscope_model_reader RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# Our own libraries the programs link, when they are shared, and the
# navigation library they load at run time.
foreach(library TarnLogging TarnFoundation TarnGui TarnGpu AurelCore AurelFormats Aurel duoscope_user_file duoscope_mpo duoscope_stereo_photo duoscope_common duoscope_background_import duoscope_model_import duoscope_model_bounds
                duoscope_qt3d_viewer duoscope_qt3d_application duoscope_vulkan_viewer
                duoscope_vulkan_application duoscope_navlib)
    if(TARGET ${library})
        get_target_property(library_type ${library} TYPE)
        if(library_type STREQUAL "SHARED_LIBRARY")
            install(TARGETS ${library} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
        endif()
    endif()
endforeach()
# The programs look for it at ../share/duoscope/scene from their own folder.
if(TARGET duoscope_scene)
    install(DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/scene/ DESTINATION ${CMAKE_INSTALL_DATADIR}/duoscope/scene)
endif()
install(FILES ${DUOSCOPE_DESKTOP_DIR}/duoscope.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# FBX models and MPO photos, which the shared MIME database does not name.
install(FILES ${DUOSCOPE_DESKTOP_DIR}/duoscope-mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME duoscope.xml)
