# Application shell: the text table and the folder helper.
tarvel_add_test(test_dictionary SOURCES test_dictionary.cpp LIBS tarvel_text tarvel_core)
tarvel_add_test(test_language_module SOURCES test_language_module.cpp LIBS tarvel_text)
tarvel_add_test(test_main_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_main_window.cpp LIBS tarvel_gui tarvel_sim)
tarvel_add_test(test_window_config SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_window_config.cpp LIBS tarvel_gui tarvel_sim)
