// Placeholder so that the library has a source until the memory API core lands.
