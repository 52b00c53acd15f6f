# Core logic of the "Nastavení" and "Kalibrace" pages, tested as tables.
rovav_add_test(tst_setuplogic SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_setuplogic.cpp LIBS rovav_service_pages)
rovav_add_test(tst_calibrlogic SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_calibrlogic.cpp LIBS rovav_service_pages)
