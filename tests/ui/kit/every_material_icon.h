#pragma once

#include "ui/kit/material_icon.h"

namespace ui {

// Every icon the program draws, in the order they are declared.
inline constexpr MaterialIcon kEveryMaterialIcon[] = {
    MaterialIcon::addToDrive,
    MaterialIcon::arrowBack,
    MaterialIcon::arrowDropDown,
    MaterialIcon::checkCircle,
    MaterialIcon::checkCircleOutline,
    MaterialIcon::crop,
    MaterialIcon::desktopMac,
    MaterialIcon::errorOutline,
    MaterialIcon::fiberManualRecord,
    MaterialIcon::link,
    MaterialIcon::moreHoriz,
    MaterialIcon::pause,
    MaterialIcon::playArrow,
    MaterialIcon::replay10,
    MaterialIcon::search,
    MaterialIcon::webAsset,
    MaterialIcon::cloudOutlined,
    MaterialIcon::draw,
    MaterialIcon::key,
    MaterialIcon::keyOffOutlined,
    MaterialIcon::insertDriveFileOutlined,
    MaterialIcon::settingsOutlined,
    MaterialIcon::videoLibraryOutlined,
};

}  // namespace ui
