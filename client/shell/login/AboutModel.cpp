/*
 * Fills the about-window model. The version text comes from the given program version; the
 * enterprise name, the first application's name and login URL, and the provider's name and web
 * address come from the shared sign-in context.
 */
#include "client/shell/login/AboutModel.h"

#include "client/core/SignInContext.h"

namespace shell {

using core::SignInContext;
using core::TSignInContext;

TAboutModel BuildAboutModel(const platform::TFileVersion& programVersion) {
    const TSignInContext& c = SignInContext();
    TAboutModel m;
    m.Version = programVersion.text();
    m.EnterpriseName = c.EnterpriseName;
    m.AppName = c.FirstApp().AppName;
    m.AppUrl = c.FirstApp().LoginUrl;
    m.SalesName = c.Provider.Name;
    m.SalesUrl = c.Provider.WebAddress;
    return m;
}

}  // namespace shell
