# Application shell: the text table and the folder helper.
tarvel_add_test(test_dictionary SOURCES test_dictionary.cpp LIBS tarvel_text tarvel_core)
tarvel_add_test(test_main_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_main_window.cpp LIBS tarvel_gui tarvel_sim)
tarvel_add_test(test_window_config SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_window_config.cpp LIBS tarvel_gui tarvel_sim)
tarvel_add_test(test_monitor_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_monitor_window.cpp LIBS tarvel_gui tarvel_sim)
tarvel_add_test(test_program_page SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_program_page.cpp LIBS tarvel_gui tarvel_sim)
tarvel_add_test(test_window_curves SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_window_curves.cpp LIBS tarvel_gui tarvel_sim)
tarvel_add_test(test_window_grids SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_window_grids.cpp LIBS tarvel_gui tarvel_sim)
tarvel_add_test(test_stat_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_stat_window.cpp LIBS tarvel_gui tarvel_sim)
