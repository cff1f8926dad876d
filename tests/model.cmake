# The widget-free configuration model.
tarvel_add_test(test_model_settings SOURCES test_model_settings.cpp LIBS tarvel_model)
tarvel_add_test(test_model_curves SOURCES test_model_curves.cpp LIBS tarvel_model)
tarvel_add_test(test_model_image SOURCES test_model_image.cpp LIBS tarvel_model)
tarvel_add_test(test_model_kind SOURCES test_model_kind.cpp LIBS tarvel_model)
tarvel_add_test(test_model_files SOURCES test_model_files.cpp LIBS tarvel_model ZLIB::ZLIB)
tarvel_add_test(test_stat_model SOURCES test_stat_model.cpp LIBS tarvel_model)
