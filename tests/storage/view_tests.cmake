# What the Data and Statistics pages show, tested without widgets.
rovav_add_test(tst_profileview SOURCES tst_profileview.cpp LIBS rovav_storage_view)
rovav_add_test(tst_profileseries SOURCES tst_profileseries.cpp LIBS rovav_storage_view)
rovav_add_test(tst_profiletables SOURCES tst_profiletables.cpp LIBS rovav_storage_view)
rovav_add_test(tst_statisticsrows SOURCES tst_statisticsrows.cpp LIBS rovav_storage_view)
rovav_add_test(tst_psloaddata SOURCES tst_psloaddata.cpp LIBS rovav_storage_view)
if(TARGET rovav_gui AND TARGET dur207_sim_core)
    rovav_add_test(tst_pagestorage SOURCES tst_pagestorage.cpp LIBS rovav_gui dur207_sim_core LABEL gui TIMEOUT 120)
endif()
