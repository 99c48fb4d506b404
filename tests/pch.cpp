// The precompiled headers of the test programs are built from this file.
