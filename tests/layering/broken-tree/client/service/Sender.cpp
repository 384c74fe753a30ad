#include "client/agent/Agent.h"
#include "client/service/Local.h"
#include "client/core/Log.h"
#include "platform/Text.h"
