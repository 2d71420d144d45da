// The service's one set of globals.
#include "service/service_state.h"

ServiceState service;
