# The command-line companion, in-process against the simulated device.
tarvel_add_test(test_cli SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_cli.cpp LIBS tarvel_cli tarvel_sim)
tarvel_add_test(test_cli_scope SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_cli_scope.cpp LIBS tarvel_cli tarvel_sim)
tarvel_add_test(test_cli_flash SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_cli_flash.cpp LIBS tarvel_cli tarvel_sim)
tarvel_add_test(test_cli_table SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_cli_table.cpp LIBS tarvel_cli ZLIB::ZLIB)
tarvel_add_test(test_cli_stats SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_cli_stats.cpp LIBS tarvel_cli)
