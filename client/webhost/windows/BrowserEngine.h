// The process-wide browser set-up: the "dcef" scheme, the engine's flags and the one profile
// that every browser of the client uses.
#pragma once

#include <QString>

class QWebEngineProfile;

namespace webhost {

// Before the QApplication exists: registers "dcef" as a standard scheme (neither local nor
// display-isolated) and adds the engine's flags (one renderer process per site).
void PrepareBrowserEngine();

// The one profile, created on first use on the user-interface thread, with its cache folder
// and the "dcef" handler installed.
QWebEngineProfile* SharedProfile();

// $XDG_CACHE_HOME/quorvel/cache (else ~/.cache/quorvel/cache).
QString BrowserCacheFolder();

}  // namespace webhost
