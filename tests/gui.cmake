# Widget views, run offscreen: the settings grid.
tarvel_add_test(test_settings_frame SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_settings_frame.cpp LIBS tarvel_editors)
tarvel_add_test(test_table_grid SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_table_grid.cpp LIBS tarvel_editors)
