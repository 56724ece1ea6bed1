// What the main window's command enabling asks of the wire model.
#pragma once

class Wire;

// True when the model's wire list exists and holds at least one wire.
bool ModelHasWires();

// True when a wire of the model holds a source.
bool ModelHasSources();

// CurrentWire when it is a wire of the model, else null (a selection left
// over from another model counts as none).
Wire* SelectedModelWire();

// Empties the ground contacts and builds them again from every wire when a
// ground is set (free space leaves the list alone).
void RebuildGroundContacts();
