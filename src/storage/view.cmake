# What the Data and Statistics pages show, without widgets: the profile
# loader, view intervals, chart series, tables and statistics rows.
rovav_add_library(rovav_storage_view
    SOURCES
        PSLoadData.cpp
        ProfileView.cpp
        ProfileSeries.cpp
        ProfileTables.cpp
        StatisticsRows.cpp
    LIBS rovav_storage rovav_meter rovav_service Qt6::Core)
set_property(GLOBAL APPEND PROPERTY ROVAV_CORE_LIBS rovav_storage_view)
