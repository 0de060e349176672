// The program of a folder's layer check (tarnwick_folder_library): linked with the whole of the
// folder's library and the libraries it may use, never run.
int main() {
    return 0;
}
