#pragma once

#include "platform/Services.h"

// The system's services for Fervelo: the data folder is $FERVELOAPPDATA (else ~/FerveloAppData),
// while port numbers map to devices through Kalvento's data folder, so that both programs give a
// port number the same device.
platform::Services FerveloProductionServices();
