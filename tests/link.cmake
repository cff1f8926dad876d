tarvel_add_test(test_framing SOURCES test_framing.cpp PtyPair.h LIBS tarvel_link)
tarvel_add_test(test_scenario SOURCES test_scenario.cpp ScriptedDevice.h PtyPair.h LIBS tarvel_link)
tarvel_add_test(test_current_params SOURCES test_current_params.cpp LIBS tarvel_link)
