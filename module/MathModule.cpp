// Filled in by its family's work.
