// The process-wide browser set-up: the "dcef" scheme, the engine's flags and the one profile
// that every browser of the client uses.
#pragma once

#include <QString>

class QWebEngineProfile;

namespace webhost {

// How pages share renderer processes: one per site (the client's choice: all pop-ups of the
// web application share one), or the engine's default of one per page.
enum class RendererModel { PerSite, PerPage };

// Before the QApplication exists: registers "dcef" as a standard scheme (neither local nor
// display-isolated) and adds the engine's flags.
void PrepareBrowserEngine(RendererModel model = RendererModel::PerSite);

// After the QApplication, before the first browser: without a hardware OpenGL driver (a
// software rasteriser such as llvmpipe, or none, as under Xvfb) the browsers are composited by
// the scene graph's software renderer, which costs far less than OpenGL emulated on the
// processor. QT_QUICK_BACKEND set by the user is left alone. The choice is logged.
void ChooseBrowserCompositing();

// The one profile, created on first use on the user-interface thread, with its cache folder
// and the "dcef" handler installed.
QWebEngineProfile* SharedProfile();

// $XDG_CACHE_HOME/quorvel/cache (else ~/.cache/quorvel/cache).
QString BrowserCacheFolder();

}  // namespace webhost
