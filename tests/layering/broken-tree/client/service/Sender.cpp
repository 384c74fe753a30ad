#include "client/agent/Agent.h"
#include "client/service/Local.h"
#include "client/shell/Log.h"
#include "platform/Text.h"
