# The layers of the tree, bottom to top, one line each. Code in a folder
# includes headers of its own folder and of lower layers only, never of another
# folder of its own layer or of a layer above. Folders named tests, bench or
# tools, and fuzz/, may include anything. The test "layering" checks it.
set(QUORVEL_LAYERS
  "platform device/interface device/caubox"
  "platform/qt client/core client/callrecords device/adapter"
  "client/numberrules client/service"
  "client/agent client/shell/login"
  "client/webhost client/callwindows"
  "platform/windows"
  "client/shell/windows client/callwindows/windows client/webhost/windows device/adapter/windows"
  "client/shell/startup device/adapter/library"
)

# Folders whose targets may link Qt Widgets and Qt WebEngine. Every other
# library is headless, and so are the programs below.
set(QUORVEL_WINDOWS_FOLDERS
  platform/windows
  client/shell/windows
  client/callwindows/windows
  client/webhost/windows
  client/webhost/tools
  device/adapter/windows
  device/adapter/library
)
set(QUORVEL_HEADLESS_PROGRAMS quorvel-cli quorvel-demo-service uboxctl DODivazev)

# What a headless target must not link, directly or through another target.
set(QUORVEL_WINDOWS_LIBRARIES_REGEX "^Qt6?::(Widgets|WebEngine[A-Za-z]*)$")
