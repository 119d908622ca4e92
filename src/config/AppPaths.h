#pragma once

#include <QString>

// The per-user data folder ".../Trovegleaner/" (created when missing), always ending in "/".
QString MakeAppDataDir();
// The settings file "TG_config.ini": the one in the folder that is current now when it exists there (a
// portable set-up), otherwise the one in the user's config folder "$XDG_CONFIG_HOME/Trovegleaner/", which
// is created when missing.
QString MakeConfigFileName();
