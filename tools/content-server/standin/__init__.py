"""The stand-in content server: the content server's side of the reader's protocol, answering from
the sample data so the reader can be run and tested without the real service."""
