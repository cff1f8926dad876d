# The device simulator: the byte-level device model, the command line of tarvel-sim and the
# pseudo-terminal host.
tarvel_add_test(test_sim_device LINE_FREE SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_sim_device.cpp LIBS tarvel_sim)
tarvel_add_test(test_sim_options SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_sim_options.cpp LIBS tarvel_sim)
tarvel_add_test(test_sim_host SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_sim_host.cpp LIBS tarvel_sim TIMEOUT 120)
