#pragma once

class ProgramContext;

// Makes every window of Kalvento known to the context's window registry by its class name.
void RegisterKalventoForms(ProgramContext& ctx);
