// The shell that owns the main windows.
