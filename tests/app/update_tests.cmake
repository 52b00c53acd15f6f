rovav_add_test(tst_update SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_update.cpp ${CMAKE_CURRENT_LIST_DIR}/TinyHttpServer.h
    LIBS rovav_update Qt6::Network LABEL integration)
