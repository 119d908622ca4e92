// The tests' precompiled headers are made for this file; it holds no code of its own.
