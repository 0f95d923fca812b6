#pragma once
// Puts the factories of the steps into the step table (SetupSteps). A program calls it once at
// start-up, before the wizard builds its controllers; a test calls it to run real steps. A test
// that does not call it keeps the table's placeholders.
void RegisterSetupSteps();
