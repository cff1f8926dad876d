tarvel_add_test(test_framing SOURCES test_framing.cpp PtyPair.h LIBS tarvel_link)
