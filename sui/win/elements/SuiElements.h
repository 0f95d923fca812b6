#pragma once
// Puts the element classes of this library into the running framework's type registry ("Text",
// "Image", "Button", "HyperLink", "HorizontalPanel", "VerticalPanel", "RichText" with its ranges
// "RichTextRange", "Bold", "Italic", "Underline", "RtfViewer", "WebBrowser", "FlashPlayer") and gives the window host
// and the element base what they ask of them (button services, the text of a ToolTipText, the texts
// and images of the by-Id operations, the image service of BitmapRef, the refresh of fonts, the
// shield icon and bitmaps after a settings change). Call it after SuiInitialize; the registry
// empties at SuiUninitialize.
bool RegisterSuiElements();
// Its part for "CrossFadePanel", "SlideShowPanel", "SpeechBubble", "ToolTip" and "ProgressBar",
// the tool-tip window that ToolTipText shows, and the progress bars the window's by-Id helpers reach.
bool RegisterFadeTipAndProgressElements();
