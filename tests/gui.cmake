# Widget views, run offscreen: the settings grid, the statistics recorder.
tarvel_add_test(test_settings_frame SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_settings_frame.cpp LIBS tarvel_editors)
tarvel_add_test(test_frame_stat SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_frame_stat.cpp LIBS tarvel_monitor QCustomPlotQt6::QCustomPlotQt6)
