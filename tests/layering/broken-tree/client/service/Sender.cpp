#include "client/agent/Agent.h"
#include "client/core/Log.h"
#include "client/service/Local.h"
#include "platform/Text.h"
