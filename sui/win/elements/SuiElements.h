#pragma once
// Puts the element classes of this library into the running framework's type registry ("Text",
// "Image", "Button", "HyperLink", "HorizontalPanel", "VerticalPanel") and gives the window host
// and the element base what they ask of them (button services, the text of a ToolTipText). Call it
// after SuiInitialize; the registry empties at SuiUninitialize.
bool RegisterSuiElements();
