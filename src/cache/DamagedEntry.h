#pragma once

#include <QString>

// A file in a Firefox cache (a path with a "cache2" folder) that the entry parser could not read as an
// entry but that carries an entry's records at its end: the request's key (":http") and the response's
// elements ("request-method", "response-head"). Its first bytes are a body, so it may be recognised as a
// medium; saved whole, the copy would carry the browser's records. Only the file's last 16 KiB are read.
bool LooksLikeDamagedFirefoxEntry(const QString& path, const QString& openPath);
