#pragma once

#include <QString>

// The per-user data folder ".../Trovegleaner/" (created when missing), always ending in "/".
QString MakeAppDataDir();
// The settings file "TG_config.ini" in the folder that is current now.
QString MakeConfigFileName();
