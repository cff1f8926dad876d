# The command-line companion, in-process against the simulated device; a few cases run the
# built programs themselves (a FIFO that blocks, several simulated devices in one process):
# tarvel_add_test gives those their paths and builds the programs first.
tarvel_add_test(test_cli SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_cli.cpp LIBS tarvel_cli tarvel_sim)
tarvel_add_test(test_cli_scope SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_cli_scope.cpp LIBS tarvel_cli tarvel_sim)
tarvel_add_test(test_cli_flash SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_cli_flash.cpp LIBS tarvel_cli tarvel_sim)
tarvel_add_test(test_cli_table LINE_FREE SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_cli_table.cpp LIBS tarvel_cli ZLIB::ZLIB)
tarvel_add_test(test_cli_stats LINE_FREE SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_cli_stats.cpp LIBS tarvel_cli)
tarvel_add_test(test_cli_diff SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_cli_diff.cpp LIBS tarvel_cli tarvel_sim)
tarvel_add_test(test_cli_record SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_cli_record.cpp LIBS tarvel_cli tarvel_sim)
target_compile_definitions(test_cli_record PRIVATE TARVEL_CLI_PROGRAM="$<TARGET_FILE:tarvel-cli>")
# Network ports (rfc2217:// through Debian's ser2net, socket:// through the simulator's TCP
# bridge), on the loopback only.
tarvel_add_test(test_netport SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_netport.cpp ${CMAKE_CURRENT_LIST_DIR}/Ser2netRig.h LIBS tarvel_cli tarvel_sim)
# Every outcome held against the device: device-changing commands under random fault schedules
# (FaultHarness), in worker processes of the test itself.
tarvel_add_test(test_fault_schedules TIMEOUT 400
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_fault_schedules.cpp ${CMAKE_CURRENT_LIST_DIR}/FaultHarness.cpp
    LIBS tarvel_cli tarvel_sim)
tarvel_add_test(test_cli_history SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_cli_history.cpp LIBS tarvel_cli tarvel_sim)
target_compile_definitions(test_cli_history PRIVATE TARVEL_CLI_PROGRAM="$<TARGET_FILE:tarvel-cli>")
add_dependencies(test_cli_history tarvel-cli)
tarvel_add_test(test_cli_report SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_cli_report.cpp LIBS tarvel_cli tarvel_sim)
