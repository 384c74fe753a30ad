/*
 * Reads what the window manager publishes about a display by running xprop and xwininfo with
 * DISPLAY set to display_, then parsing their text output. Line picks one property's line, Values
 * splits what follows " = " or " # " at commas, and Numbers, WithoutPrefix, Quoted and Field turn
 * that text into numbers, bare atom names, a title or an xwininfo figure. Facts combines one xprop
 * run and one xwininfo run per window into an XWindowFacts. WindowsOf and ViewableWindowsOf walk
 * either the stacking list or the root's children, calling Facts for each window, so each listed
 * window costs two process runs.
 */
#include "EwmhFacts.h"

#include <algorithm>
#include <sstream>

#include "SpawnedProcess.h"

namespace e2e {

namespace {

// "NAME = a, b, c" or "NAME: window id # a, b": the values after the first '=' or '#'.
std::vector<std::string> Values(const std::string& line) {
    // Both separators are three characters long, hence start + 3; for example "NAME = a, b" yields
    // "a" and "b", and a line with neither separator yields nothing.
    std::size_t start = line.find(" = ");
    start = start == std::string::npos ? line.find(" # ") : start;
    std::vector<std::string> values;
    if (start == std::string::npos)
        return values;
    std::stringstream in(line.substr(start + 3));
    std::string value;
    while (std::getline(in, value, ',')) {
        // A piece of only blanks is emptied by the first erase, then dropped by the empty check
        // below.
        value.erase(0, value.find_first_not_of(" \t"));
        value.erase(value.find_last_not_of(" \t\n") + 1);
        if (!value.empty())
            values.push_back(value);
    }
    return values;
}

// The line of xprop's output that starts with `name`.
std::string Line(const std::string& output, const std::string& name) {
    std::stringstream in(output);
    std::string line;
    // The name must be followed by ' ', ':' or '(', so a property whose name merely begins with
    // `name` is skipped; no match gives an empty string, which Values turns into no values.
    while (std::getline(in, line))
        if (line.rfind(name, 0) == 0 && line.size() > name.size() &&
            (line[name.size()] == ' ' || line[name.size()] == ':' || line[name.size()] == '('))
            return line;
    return {};
}

// strtol with base 0 reads both decimal and "0x" hex; a value that is not a number becomes 0
// instead of being dropped.
std::vector<int> Numbers(const std::string& line) {
    std::vector<int> numbers;
    for (const std::string& v : Values(line))
        numbers.push_back(static_cast<int>(std::strtol(v.c_str(), nullptr, 0)));
    return numbers;
}

// Atoms without the prefix are kept whole instead of being discarded.
std::vector<std::string> WithoutPrefix(const std::vector<std::string>& atoms,
                                       const std::string& prefix) {
    std::vector<std::string> names;
    for (const std::string& a : atoms)
        names.push_back(a.rfind(prefix, 0) == 0 ? a.substr(prefix.size()) : a);
    return names;
}

// Takes the text between the first and the last double quote, so a title that contains quotes
// stays whole; fewer than two quotes gives an empty string.
std::string Quoted(const std::string& line) {
    const std::size_t a = line.find('"');
    const std::size_t b = line.rfind('"');
    return a == std::string::npos || b <= a ? std::string() : line.substr(a + 1, b - a - 1);
}

// atoi reads the digits after the first occurrence of `name`; a missing name gives 0.
int Field(const std::string& text, const std::string& name) {
    const std::size_t at = text.find(name);
    return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + name.size());
}

}  // namespace

std::string Describe(const std::vector<XWindowFacts>& windows) {
    std::string text;
    for (const XWindowFacts& w : windows) {
        text += "\"" + w.title + "\" at " + std::to_string(w.frame.x) + "," +
                std::to_string(w.frame.y) + " " + std::to_string(w.frame.width) + "x" +
                std::to_string(w.frame.height) + (w.viewable ? " viewable" : " unmapped") +
                " states:";
        for (const std::string& s : w.states)
            text += " " + s;
        text += "\n";
    }
    return text;
}

bool XWindowFacts::Has(const std::string& state) const {
    return std::find(states.begin(), states.end(), state) != states.end();
}

bool XWindowFacts::Allows(const std::string& action) const {
    return std::find(actions.begin(), actions.end(), action) != actions.end();
}

// A window with no type at all counts as being on the taskbar; only SKIP_TASKBAR or one of the
// listed types keeps it off.
bool XWindowFacts::OnTaskbar() const {
    if (Has("SKIP_TASKBAR"))
        return false;
    for (const char* skipped : {"DOCK", "DESKTOP", "TOOLBAR", "MENU", "SPLASH", "DROPDOWN_MENU",
                                "POPUP_MENU", "TOOLTIP", "NOTIFICATION"})
        if (std::find(types.begin(), types.end(), skipped) != types.end())
            return false;
    return true;
}

// Only the output is returned; the exit status is dropped, so callers see a failed run as text
// without the expected property lines.
std::string EwmhFacts::Xprop(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv{"/usr/bin/xprop", "-notype"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunToEnd(argv, {{"DISPLAY", display_}}).output;
}

// The root's property names a check window, and the manager counts as running only when that
// window carries the same property; an empty list at either step gives false.
bool EwmhFacts::WindowManagerRunning() const {
    const std::vector<std::string> check =
        Values(Line(Xprop({"-root", "_NET_SUPPORTING_WM_CHECK"}), "_NET_SUPPORTING_WM_CHECK"));
    if (check.empty())
        return false;
    return !Values(Line(Xprop({"-id", check[0], "_NET_SUPPORTING_WM_CHECK"}),
                        "_NET_SUPPORTING_WM_CHECK"))
                .empty();
}

XRect EwmhFacts::ScreenSize() const {
    const std::string info =
        RunToEnd({"/usr/bin/xwininfo", "-root"}, {{"DISPLAY", display_}}).output;
    return {0, 0, Field(info, "Width: "), Field(info, "Height: ")};
}

// The first four numbers are the first desktop's x, y, width and height; fewer than four, or no
// running manager, falls back to the whole screen.
XRect EwmhFacts::WorkArea() const {
    const std::vector<int> n = Numbers(Line(Xprop({"-root", "_NET_WORKAREA"}), "_NET_WORKAREA"));
    if (n.size() < 4 || !WindowManagerRunning())
        return ScreenSize();
    return {n[0], n[1], n[2], n[3]};
}

std::vector<unsigned long> EwmhFacts::Stacking() const {
    std::vector<unsigned long> ids;
    for (const std::string& v :
         Values(Line(Xprop({"-root", "_NET_CLIENT_LIST_STACKING"}), "_NET_CLIENT_LIST_STACKING")))
        ids.push_back(std::strtoul(v.c_str(), nullptr, 0));
    return ids;
}

// The id is passed to xprop and xwininfo in decimal.
XWindowFacts EwmhFacts::Facts(unsigned long window) const {
    XWindowFacts f;
    f.id = window;
    const std::string id = std::to_string(window);
    const std::string p =
        Xprop({"-id", id, "_NET_WM_NAME", "WM_NAME", "_NET_WM_PID", "_NET_WM_STATE",
               "_NET_WM_WINDOW_TYPE", "_NET_FRAME_EXTENTS", "_NET_WM_ALLOWED_ACTIONS"});
    f.title = Quoted(Line(p, "_NET_WM_NAME"));
    if (f.title.empty())
        f.title = Quoted(Line(p, "WM_NAME"));
    const std::vector<int> pid = Numbers(Line(p, "_NET_WM_PID"));
    f.pid = pid.empty() ? 0 : pid[0];
    f.states = WithoutPrefix(Values(Line(p, "_NET_WM_STATE")), "_NET_WM_STATE_");
    f.types = WithoutPrefix(Values(Line(p, "_NET_WM_WINDOW_TYPE")), "_NET_WM_WINDOW_TYPE_");
    f.actions = WithoutPrefix(Values(Line(p, "_NET_WM_ALLOWED_ACTIONS")), "_NET_WM_ACTION_");
    const std::string info =
        RunToEnd({"/usr/bin/xwininfo", "-id", id}, {{"DISPLAY", display_}}).output;
    f.client = {Field(info, "Absolute upper-left X: "), Field(info, "Absolute upper-left Y: "),
                Field(info, "Width: "), Field(info, "Height: ")};
    f.viewable = info.find("Map State: IsViewable") != std::string::npos;
    // Example: a client at 100,50 sized 800x600 with extents 2,2,24,2 gives a frame at 98,26 sized
    // 804x626.
    std::vector<int> e = Numbers(Line(p, "_NET_FRAME_EXTENTS"));  // left, right, top, bottom
    // Missing extents are padded with 0, so a window without _NET_FRAME_EXTENTS gets a frame equal
    // to its client rectangle.
    e.resize(4, 0);
    f.frame = {f.client.x - e[0], f.client.y - e[2], f.client.width + e[0] + e[1],
               f.client.height + e[2] + e[3]};
    return f;
}

// The result keeps the order of Stacking, bottom first, and drops every window whose pid differs.
std::vector<XWindowFacts> EwmhFacts::WindowsOf(pid_t pid) const {
    std::vector<XWindowFacts> windows;
    for (unsigned long id : Stacking()) {
        XWindowFacts f = Facts(id);
        if (f.pid == pid)
            windows.push_back(std::move(f));
    }
    return windows;
}

std::vector<XWindowFacts> EwmhFacts::ViewableWindowsOf(pid_t pid) const {
    std::vector<XWindowFacts> windows;
    if (WindowManagerRunning()) {
        for (XWindowFacts& f : WindowsOf(pid))
            if (f.viewable)
                windows.push_back(std::move(f));
        return windows;
    }
    // Without a manager: the root's children, bottom first.
    const std::string tree =
        RunToEnd({"/usr/bin/xwininfo", "-root", "-children"}, {{"DISPLAY", display_}}).output;
    std::stringstream in(tree);
    std::string line;
    std::vector<XWindowFacts> topFirst;
    // Only the lines after "N children:" name windows; the root's and its parent's (0x0, which
    // xwininfo waits on) come before.
    while (std::getline(in, line) && line.find("children") == std::string::npos) {
    }
    while (std::getline(in, line)) {
        const std::size_t at = line.find("0x");
        if (at == std::string::npos)
            continue;
        // strtoul with base 16 accepts the leading "0x" of the id.
        XWindowFacts f = Facts(std::strtoul(line.c_str() + at, nullptr, 16));
        if (f.pid == pid && f.viewable)
            topFirst.push_back(std::move(f));
    }
    // The windows are collected in xwininfo's listing order, then reversed into the bottom-first
    // order the declaration describes.
    windows.assign(topFirst.rbegin(), topFirst.rend());
    return windows;
}

}  // namespace e2e
