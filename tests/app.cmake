# Application shell: the text table and the folder helper.
tarvel_add_test(test_dictionary SOURCES test_dictionary.cpp LIBS tarvel_appcore)
