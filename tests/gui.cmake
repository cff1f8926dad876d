# Widget views, run offscreen: the settings grid.
tarvel_add_test(test_settings_frame SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_settings_frame.cpp LIBS tarvel_editors)
tarvel_add_test(test_limit_chart SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_limit_chart.cpp LIBS tarvel_editors)
