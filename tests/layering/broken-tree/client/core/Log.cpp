#include "client/core/Log.h"
#include "client/webhost/windows/Window.h"
#include "platform/Text.h"
