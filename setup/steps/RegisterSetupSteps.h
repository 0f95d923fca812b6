#pragma once
// Puts the factories of the steps built so far into the step table (SetupSteps). A program calls it
// once at start-up, before the wizard builds its controllers; a test calls it to run real steps.
// A step whose worker or controller is not built yet keeps the table's placeholder.
void RegisterSetupSteps();
