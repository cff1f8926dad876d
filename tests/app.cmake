# Application shell: the text table and the folder helper.
tarvel_add_test(test_dictionary LINE_FREE SOURCES test_dictionary.cpp LIBS tarvel_text tarvel_core)
tarvel_add_test(test_language_module LINE_FREE SOURCES test_language_module.cpp LIBS tarvel_text)
tarvel_add_test(test_main_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_main_window.cpp LIBS tarvel_gui tarvel_sim)
tarvel_add_test(test_window_config SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_window_config.cpp LIBS tarvel_gui tarvel_sim)
tarvel_add_test(test_monitor_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_monitor_window.cpp LIBS tarvel_gui tarvel_sim)
tarvel_add_test(test_program_page SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_program_page.cpp LIBS tarvel_gui tarvel_sim)
tarvel_add_test(test_window_curves SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_window_curves.cpp LIBS tarvel_gui tarvel_sim)
tarvel_add_test(test_window_grids SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_window_grids.cpp LIBS tarvel_gui tarvel_sim)
tarvel_add_test(test_stat_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_stat_window.cpp LIBS tarvel_gui tarvel_sim)
tarvel_add_test(test_single_instance LINE_FREE SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_single_instance.cpp LIBS tarvel_gui)
tarvel_add_test(test_drive_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_drive_window.cpp LIBS tarvel_gui tarvel_sim)
# The language switch, the wiring diagram, the command icons and their places in the window.
tarvel_add_test(test_app_shell SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_app_shell.cpp LIBS tarvel_gui tarvel_sim)
target_compile_definitions(test_app_shell PRIVATE TARVEL_TEST_LANGUAGE_MODULE="${TARVEL_LANGUAGE_MODULE}")
add_dependencies(test_app_shell tarvel_language_module)
# The installed tree: programs, language module, desktop entry, metainfo, icon, manual-page help.
tarvel_add_test(test_install_tree LINE_FREE SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_install_tree.cpp LIBS tarvel_text
    Qt6::Gui)
target_compile_definitions(test_install_tree PRIVATE
    TARVEL_CMAKE_COMMAND="${CMAKE_COMMAND}" TARVEL_BUILD_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(test_install_tree tarvel tarvel-cli tarvel-sim tarvel_language_module)
# Every window text follows the language menu; the module is found in a data folder.
tarvel_add_test(test_window_texts SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_window_texts.cpp LIBS tarvel_gui tarvel_sim tarvel_qcp)
target_compile_definitions(test_window_texts PRIVATE TARVEL_TEST_LANGUAGE_MODULE="${TARVEL_LANGUAGE_MODULE}")
add_dependencies(test_window_texts tarvel_language_module)
# Every text of the sources has a finished English translation, and none is left over.
find_program(TARVEL_LUPDATE NAMES lupdate PATHS /usr/lib/qt6/bin NO_DEFAULT_PATH)
if(TARVEL_LUPDATE)
    add_test(NAME translations_complete COMMAND bash ${PROJECT_SOURCE_DIR}/tools/update-translations.sh --check)
endif()
# The window as a whole: page bars, command keys, help, preferences, start and end of a run.
tarvel_add_test(test_window_shell SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_window_shell.cpp LIBS tarvel_gui tarvel_sim)
tarvel_add_test(test_window_sync SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_window_sync.cpp LIBS tarvel_gui tarvel_sim)
tarvel_add_test(test_window_epoch SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_window_epoch.cpp LIBS tarvel_gui tarvel_sim)
# "Сетевой порт…": the dialog, the remembered network ports, the search over them.
tarvel_add_test(test_network_port_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_network_port_window.cpp LIBS tarvel_gui tarvel_sim)
# The working state kept on disk as it changes; a window killed with SIGKILL comes back with it.
tarvel_add_test(test_state_keeper LINE_FREE SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_state_keeper.cpp LIBS tarvel_gui)
tarvel_add_test(test_window_logbook SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_window_logbook.cpp LIBS tarvel_gui tarvel_sim)
