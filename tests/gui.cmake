# Widget views, run offscreen: the settings grid, the statistics recorder.
tarvel_add_test(test_settings_frame LINE_FREE SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_settings_frame.cpp LIBS tarvel_editors)
tarvel_add_test(test_transfer_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_transfer_window.cpp LIBS tarvel_loaderui)
# The 3D surface page, its plot and the road of the surface to the simulated device.
tarvel_add_test(test_surface SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_surface.cpp LIBS tarvel_gui tarvel_sim)
tarvel_add_test(test_limit_chart LINE_FREE SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_limit_chart.cpp LIBS tarvel_editors)
tarvel_add_test(test_table_grid LINE_FREE SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_table_grid.cpp LIBS tarvel_editors)
tarvel_add_test(test_frame_stat LINE_FREE SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_frame_stat.cpp LIBS tarvel_monitor tarvel_qcp)
tarvel_add_test(test_replay LINE_FREE SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_replay.cpp LIBS tarvel_monitor)
